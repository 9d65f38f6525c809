#pragma once

class QMainWindow;
class QMenu;

namespace sorvane {

class AppController;
class DocumentWindowController;

// The menus of a window: File (New, Open…, Open Recent, Close, Save, Save As…, Revert to Saved,
// Quit), Edit (Undo, Redo, Preferences…) and Help (Sorvane Help, Keyboard and Mouse, Release
// Notes, About Sorvane). Without a document's window only the commands that need no document are
// offered.
namespace DocumentMenus {

void install(QMainWindow& window, AppController& app, DocumentWindowController* shown);
// Refills an Open Recent menu from the remembered documents.
void fillRecentMenu(QMenu& menu, AppController& app);

} // namespace DocumentMenus
} // namespace sorvane
