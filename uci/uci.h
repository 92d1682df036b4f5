#pragma once

// The dialogue with a GUI on standard input and output; returns at "quit" or the end of input.
void uci_loop();
