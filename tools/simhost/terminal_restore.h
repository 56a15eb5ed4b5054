// Puts the terminal back as it was found, whichever way the stand-in ends:
// normally, or by a crash or an abort (an uncaught exception included),
// which would otherwise leave a shell without echo and without a cursor.
#pragma once

// Remembers the modes of the terminal on `fd` and starts watching for the
// fatal signals. Only the first call counts.
void keep_terminal_state(int fd);
// Sets the remembered modes again and shows the cursor in default colours.
void restore_terminal_state();
