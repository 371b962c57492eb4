// praxa-lists cp|cnae|iae TABLE OUT
// Writes the reference list of a kind from its public data table (data/reference)
// as Windows-1252 text; OUT is replaced atomically. Any fault in the data stops
// with a message naming the line and exit code 1.
#include "foundation/system/FileIO.h"
#include "tools/lists/ReferenceLists.h"

#include <exception>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "Usage: praxa-lists cp|cnae|iae TABLE OUT\n";
        return 2;
    }
    try {
        const std::string table = praxa::readFileBytes(argv[2]);
        praxa::writeFileAtomic(argv[3], praxa::lists::generate(argv[1], table, argv[2]));
    } catch (const std::exception& e) {
        std::cerr << "praxa-lists: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
