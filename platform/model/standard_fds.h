// Descriptors 0, 1 and 2 are standard input, output and error to everything
// in the process (the console's writes, stdio, libraries' messages). A
// process started with one of them closed would hand that number to the
// next file, socket or X connection it opens, and the console's lines would
// then go into that file or that protocol stream. Each front end's main
// calls this first, before it opens anything.
#pragma once

namespace pc {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, the
// wrong way round: write-only for 0, read-only for 1 and 2. The number is
// taken, yet a read of the closed input and a write of a closed output
// still fail with EBADF as they did, so a program that tests its writes (or
// a front end that ends at a failed output) sees what it saw before, and a
// closed output is never taken for a working one. Open ones are left as they
// are. False when one could not be opened: the caller should then end at
// once, as it cannot keep its files off those numbers.
bool EnsureStandardDescriptors();

}  // namespace pc
