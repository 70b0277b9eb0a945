#pragma once
// Opening the private store at login, and the repair offered when it cannot be opened.
namespace yz::gui {
class Window;
}

namespace yz::notebook {

// Takes the store's lock and checks its files on the store's worker, for the next
// beginOpeningPrivateStore to use: begun before the login window is made, they are done by the
// time it opens the store.
void beginStoreChecks();
// Starts opening the store of the run folder under the alias "data". What tells a broken store
// at once is known when this returns (taken here, or by beginStoreChecks): another running copy
// (the lock) and a missing file; false then, and the repair (or the busy message) is due. The
// rest of the open, with the key derivation, runs on a worker thread (see startStoreWork).
bool beginOpeningPrivateStore();
// Waits for the open begun above, with the windows painted meanwhile; then record 1 is current
// and gVersionText holds its version label. False when the store did not open.
bool finishOpeningPrivateStore();

// The store could not be opened at start (or its account record cannot be read): offers to put
// a backup in its place. Ends the program in every case. `login` is the login window, whose file
// dialog it uses.
void repairStoreAtStart(gui::Window& login);

} // namespace yz::notebook
