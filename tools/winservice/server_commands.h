// The operator's verbs for the servers of the installed program, each one
// folder %ProgramData%\Vistrelle\NAME and one service vistrelle-NAME, and
// the installer's verbs for all of them at once. Windows only. Each returns
// the program's exit status: 0 done, 1 refused because of the settings, 2
// not done (a line says why).
#pragma once

#include <string>

int add_server(const std::wstring& name);
int start_server(const std::wstring& name);
int stop_server(const std::wstring& name);
int remove_server(const std::wstring& name);
// One line per server: what it does (status_line), truer than the service
// manager's RUNNING.
int show_status();
// The service's registration, and for the folder and its settings file the
// rights add_server asks for beside those Windows reads back (Wine keeps no
// file rights: it shows its own). 0 when the service is registered as
// add_server does it, else 2.
int show_server(const std::wstring& name);

// Before the program files are replaced: every server's service stopped,
// and a mark left that an upgrade is under way.
int stop_all_servers();
// Once the new program files are in place: the mark taken away, and every
// server whose settings are no longer the example's and check clean started
// again.
int start_all_servers();
// When the program is removed: every server's service stopped and removed,
// the folders kept; while an upgrade's mark is fresh (the removal of the
// older version within an upgrade), only stopped.
int remove_all_servers();
