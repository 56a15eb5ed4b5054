// Opening the settings file in the working directory, and saying why when it
// cannot be opened: without it every setting is empty and the program can
// only fail to connect, so the operator needs the file's name, the directory
// it was looked for in and the system's reason.
#pragma once

#include <fstream>
#include <ostream>

// Opens SETTINGS_FILE_NAME for reading as bytes. When that fails, writes one
// line to `err` naming the file, the working directory and the reason; the
// stream is then left closed, which the reader takes as an empty file.
void open_settings_file(std::ifstream& file, std::ostream& err);
