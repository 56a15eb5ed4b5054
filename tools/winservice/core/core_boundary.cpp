// Compiled into the service's core with the core's own include path, this
// file stops the build when that path reaches a header of the Win32 layer
// (tools/winservice/) or Windows' own: the core's rules are plain C++, built
// and tested on Linux. It defines nothing.
#if __has_include("addon_process.h") || __has_include("log_file.h") || __has_include("rights.h") ||          \
    __has_include("server_commands.h") || __has_include("server_folder.h") ||                                \
    __has_include("service_control.h") || __has_include("service_registry.h") ||                             \
    __has_include("settings_gate.h") || __has_include("state_file.h") || __has_include("supervisor.h") ||     \
    __has_include("win_text.h") || __has_include("upgrade_record.h") || __has_include("wrapper_version.h")
#error "the service's core sees a header of the Win32 layer: only tools/winservice/core/ may be on its path"
#endif

// The core's sources are compiled with VISTRELLE_SERVICE_CORE defined, and
// a Windows header seen with it stops the build (win32_guard.h).
#ifndef VISTRELLE_SERVICE_CORE
#error "the service's core is built without VISTRELLE_SERVICE_CORE"
#endif
