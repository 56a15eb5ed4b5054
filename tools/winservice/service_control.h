// The service itself: reporting its state to the service manager and
// taking its stop. Windows only.
#pragma once

#include <string>

#include "service_options.h"

// Hands this thread to the service manager, which runs the service until it
// is stopped. 0 then; when the service manager did not start this program
// (--server typed by hand), says in one line that it is the service's own
// command line and returns 1.
int run_as_service(const ServiceOptions& options);

// The folder vistrelle-service.exe is in, without a last '\'.
std::wstring own_folder();
