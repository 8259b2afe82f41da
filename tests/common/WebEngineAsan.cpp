// Linked into the test programs that start the web engine. Its own code frees some objects with a
// size other than the one it allocated them with, which AddressSanitizer reports as a mismatch
// when the page goes away; that check is left out here, every other one stays on. The function
// is only consulted in builds with AddressSanitizer.
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
