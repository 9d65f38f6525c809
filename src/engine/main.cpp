#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SIMULATION-DOCUMENT\n", argv[0]);
        return 2;
    }
    std::fprintf(stderr, "Tarnel: no model evaluation yet\n");
    return 1;
}
