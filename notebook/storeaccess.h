#pragma once
// Opening the private store at login, and the repair offered when it cannot be opened.
namespace yz::gui {
class Window;
}

namespace yz::notebook {

// Opens the store of the run folder under the alias "data", makes record 1 current and reads
// the version label into gVersionText.
bool openPrivateStore();

// The store could not be opened at start: offers to put a backup in its place. Ends the program
// in every case. `login` is the login window, whose file dialog it uses.
void repairStoreAtStart(gui::Window& login);

}  // namespace yz::notebook
