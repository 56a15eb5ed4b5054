#include "rights.h"

#include <aclapi.h>
#include <sddl.h>

#include <cstring>

#include "folder_rights.h"
#include "win_text.h"

namespace {

// A security descriptor made from SDDL, freed on every way out.
struct Descriptor {
    PSECURITY_DESCRIPTOR sd = nullptr;
    ~Descriptor() {
        if (sd) LocalFree(sd);
    }
};

DWORD dacl_of_sddl(const std::string& sddl, Descriptor& made, PACL& dacl) {
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(widen(sddl).c_str(), SDDL_REVISION_1, &made.sd,
                                                              nullptr))
        return GetLastError();
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    dacl = nullptr;
    if (!GetSecurityDescriptorDacl(made.sd, &present, &dacl, &defaulted)) return GetLastError();
    return present && dacl ? 0 : ERROR_INVALID_ACL;
}

}  // namespace

DWORD set_protected_dacl(const std::wstring& path, const std::string& sddl) {
    Descriptor made;
    PACL dacl = nullptr;
    if (const DWORD error = dacl_of_sddl(sddl, made, dacl)) return error;
    std::wstring writable = path;
    return SetNamedSecurityInfoW(&writable[0], SE_FILE_OBJECT,
                                 DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                 dacl, nullptr);
}

RightsReadBack read_back_dacl(const std::wstring& path, const std::string& expected_sddl) {
    RightsReadBack back;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    back.error = GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                       &dacl, nullptr, &sd);
    if (back.error) return back;
    wchar_t* text = nullptr;
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(sd, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text,
                                                             nullptr)) {
        back.sddl = ansi(text);
        LocalFree(text);
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    const bool is_protected = GetSecurityDescriptorControl(sd, &control, &revision) && (control & SE_DACL_PROTECTED);
    Descriptor wanted;
    PACL wanted_dacl = nullptr;
    // The entries byte for byte, and the protection.
    if (dacl && dacl_of_sddl(expected_sddl, wanted, wanted_dacl) == 0)
        back.as_set = is_protected && dacl->AclSize >= wanted_dacl->AclSize && dacl->AceCount == wanted_dacl->AceCount &&
                      std::memcmp(reinterpret_cast<const char*>(dacl) + sizeof(ACL),
                                  reinterpret_cast<const char*>(wanted_dacl) + sizeof(ACL),
                                  wanted_dacl->AclSize - sizeof(ACL)) == 0;
    LocalFree(sd);
    return back;
}

DWORD grant_local_service(const std::wstring& folder) {
    PACL old_dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    DWORD error = GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                        &old_dacl, nullptr, &sd);
    if (error) return error;
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD sid_size = sizeof sid;
    if (!CreateWellKnownSid(WinLocalServiceSid, nullptr, sid, &sid_size)) {
        error = GetLastError();
        LocalFree(sd);
        return error;
    }
    EXPLICIT_ACCESSW access = {};
    access.grfAccessPermissions = FILE_MODIFY;
    access.grfAccessMode = GRANT_ACCESS;
    access.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    access.Trustee.ptstrName = reinterpret_cast<LPWSTR>(sid);
    PACL new_dacl = nullptr;
    error = SetEntriesInAclW(1, &access, old_dacl, &new_dacl);
    if (!error) {
        std::wstring writable = folder;
        error = SetNamedSecurityInfoW(&writable[0], SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                      new_dacl, nullptr);
        LocalFree(new_dacl);
    }
    LocalFree(sd);
    return error;
}
