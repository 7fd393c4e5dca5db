#include <new>

#include "jexcap/capture/capture_board.h"
#include "jexcap/cli.h"
#include "jexcap/messages.h"

int main(int argc, char** argv) {
    jexcap::claim_capture_board(argc, argv); // a build for a real board: the rights go first
    try {
        return jexcap::run(argc, argv);
    } catch (const std::bad_alloc&) {
        // Readers bound what they keep; this is the last word should the machine still run out.
        return jexcap::bad_input("out of memory");
    }
}
