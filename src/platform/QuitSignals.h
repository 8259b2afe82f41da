#pragma once
// A reader ended by the session (logout, shutdown) or by Ctrl+C in a terminal leaves its event
// loop as if its window had been closed, so that what it keeps on leaving (favorites, the
// window's position) is written.

// Makes SIGTERM, SIGINT and SIGHUP quit the application's event loop. Call once, after the
// application object exists; later calls do nothing.
void QuitOnTerminationSignals();
