/* Provides one function that takes no arguments and returns zero. */
int toy(void) { return 0; }
