// The operator's verbs for the servers of the installed program, each one
// folder %ProgramData%\Vistrelle\NAME and one service vistrelle-NAME, and
// the installer's verbs for all of them at once. Windows only: the rules
// they follow are the core's (core/server_rules.h, core/folder_rights.h);
// these make the calls and say what Windows answered. Each returns the
// program's exit status (EXIT_DONE, EXIT_REFUSED, EXIT_FAILED).
#pragma once

#include <string>

int add_server(const std::wstring& name, const std::wstring& settings_from);
int start_server(const std::wstring& name);
int stop_server(const std::wstring& name);
int restart_server(const std::wstring& name);
int remove_server(const std::wstring& name);
int show_status();
int show_server(const std::wstring& name);
int print_log(const std::wstring& name, unsigned lines);

int stop_all_servers();
int start_all_servers();
int remove_all_servers();
int migrate_servers();
int set_installed_rights();
