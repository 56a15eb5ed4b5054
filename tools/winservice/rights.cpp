/*
 * Gives a path an owner and access list, and reads them back to compare, with SDDL text as the
 * wanted form in both directions. Both open the path through open_itself, so a link is changed or
 * examined itself, and parse_sddl turns the text into pointers that last as long as the Descriptor
 * beside them. path_facts joins what the path is with the verdict of read_back_rights.
 */
#include "rights.h"

#include <aclapi.h>
#include <sddl.h>

#include <cstring>

#include "win_text.h"

namespace {

// A security descriptor made from SDDL, freed on every way out.
struct Descriptor {
    PSECURITY_DESCRIPTOR sd = nullptr;
    ~Descriptor() {
        if (sd) LocalFree(sd);
    }
};

// `owner` and `dacl` point into made.sd, so `made` must outlive their use. Text without an owner
// or a DACL gives ERROR_INVALID_ACL: a null DACL set on a file would let everyone in.
DWORD parse_sddl(const std::string& sddl, Descriptor& made, PSID& owner, PACL& dacl) {
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(widen(sddl).c_str(), SDDL_REVISION_1, &made.sd,
                                                              nullptr))
        return GetLastError();
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    dacl = nullptr;
    owner = nullptr;
    if (!GetSecurityDescriptorDacl(made.sd, &present, &dacl, &defaulted)) return GetLastError();
    if (!GetSecurityDescriptorOwner(made.sd, &owner, &defaulted)) return GetLastError();
    return present && dacl && owner ? 0 : ERROR_INVALID_ACL;
}

// `a` is the list Windows holds, `b` the wanted one. An ACL may have spare room after its entries,
// so `a` may be the larger, and b's size says how much is compared: 44 bytes after the 8-byte
// header for a `b` of 52. The same entries in another order differ.
bool same_acl(const ACL* a, const ACL* b) {
    return a && b && a->AceCount == b->AceCount && a->AclSize >= b->AclSize &&
           std::memcmp(reinterpret_cast<const char*>(a) + sizeof(ACL), reinterpret_cast<const char*>(b) + sizeof(ACL),
                       b->AclSize - sizeof(ACL)) == 0;
}

// The path itself, a link not followed, for reading its rights.
HANDLE open_itself(const std::wstring& path, DWORD access) {
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder cannot be opened this way.
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

}  // namespace

DWORD set_owner_and_rights(const std::wstring& path, const std::string& sddl) {
    Descriptor made;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    if (const DWORD error = parse_sddl(sddl, made, owner, dacl)) return error;
    HANDLE file = open_itself(path, READ_CONTROL | WRITE_DAC | WRITE_OWNER);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    // Owner and list go in by one call on the open handle, so both land on the same object;
    // PROTECTED stops entries inherited from the folder above.
    const DWORD error = SetSecurityInfo(file, SE_FILE_OBJECT,
                                        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                            PROTECTED_DACL_SECURITY_INFORMATION,
                                        owner, nullptr, dacl, nullptr);
    CloseHandle(file);
    return error;
}

RightsReadBack read_back_rights(const std::wstring& path, const std::string& expected_sddl) {
    RightsReadBack back;
    HANDLE file = open_itself(path, READ_CONTROL);
    if (file == INVALID_HANDLE_VALUE) {
        back.error = GetLastError();
        return back;
    }
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    // `owner` and `dacl` point into `sd`, so `sd` is freed only after the last comparison.
    back.error = GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                 &owner, nullptr, &dacl, nullptr, &sd);
    CloseHandle(file);
    if (back.error) return back;
    wchar_t* text = nullptr;
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(
            sd, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text, nullptr)) {
        back.sddl = ansi(text);
        LocalFree(text);
    }
    BYTE admins[SECURITY_MAX_SID_SIZE];
    DWORD admins_size = sizeof admins;
    back.owner_admins = owner && CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, admins, &admins_size) &&
                        EqualSid(owner, admins);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    const bool is_protected = GetSecurityDescriptorControl(sd, &control, &revision) && (control & SE_DACL_PROTECTED);
    Descriptor wanted;
    PSID wanted_owner = nullptr;
    PACL wanted_dacl = nullptr;
    // Expected text that does not parse leaves as_set false.
    if (parse_sddl(expected_sddl, wanted, wanted_owner, wanted_dacl) == 0)
        back.as_set = is_protected && owner && EqualSid(owner, wanted_owner) && same_acl(dacl, wanted_dacl);
    LocalFree(sd);
    return back;
}

PathFacts path_facts(const std::wstring& path, const std::string& expected_sddl) {
    PathFacts facts;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // The facts keep their defaults here, with `exists` false as make and add expect of a free
    // path.
    if (attributes == INVALID_FILE_ATTRIBUTES) return facts;
    facts.exists = true;
    facts.folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    facts.reparse = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    HANDLE file = open_itself(path, READ_CONTROL | FILE_READ_ATTRIBUTES);
    if (file != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION info;
        if (GetFileInformationByHandle(file, &info)) facts.links = info.nNumberOfLinks;
        CloseHandle(file);
    }
    const RightsReadBack back = read_back_rights(path, expected_sddl);
    facts.owner_admins = back.error == 0 && back.owner_admins;
    facts.rights_as_made = back.error == 0 && back.as_set;
    return facts;
}
