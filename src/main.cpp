// Quibblo: builds the program and starts the game's first scene.
#include "platform/app/App.h"

int main(int argc, char** argv) {
    return platform::App::Main(argc, argv);
}
