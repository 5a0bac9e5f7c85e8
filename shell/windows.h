#pragma once
// How the shell's windows reach each other, without including each other.
#include <QString>

class QWidget;

namespace xw {

// Main window and scan (shell/frmcomm.cpp, shell/frmsearch.cpp).
QWidget *mainWindow();
// Shows the scan dialog (loading it first when it is not loaded).
void showSearchDialog();
// Loads the scan dialog without showing it and puts `firstAddress` into its
// first-address box (after a successful address write).
void loadSearchDialog(const QString &firstAddress);

// Dialogs (shell/frmproper.cpp, shell/frmconfig.cpp, shell/frmoptions.cpp).
void openProperDialog();
void openConfigDialog();
// Opens the options dialog, loaded afresh for the selected module (an open
// one is replaced by a freshly loaded one).
void openOptionsDialog();
// When the options dialog is open, replaces it by one loaded for the module
// now selected; nothing otherwise.
void reloadOptionsDialog();

} // namespace xw
