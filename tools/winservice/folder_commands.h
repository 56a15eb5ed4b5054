// The .zip's way: the one service of the folder vistrelle-service.exe sits
// in, named as --service-name prints it. Windows only. Exit statuses: 0
// done, 1 refused because of the settings (install) or no service of this
// folder (uninstall), 2 not done (a line says why).
#pragma once

// Checks orvandel.tovek (made from orvandel.tovek.example when missing),
// registers the service as register_service does, lets LocalService use the
// folder, and starts it.
int install_folder_service();
// Stops and removes the folder's service, if it runs this folder's
// vistrelle-service.exe; the settings and the logs stay.
int uninstall_folder_service();
