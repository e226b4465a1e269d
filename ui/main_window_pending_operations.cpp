// Stand-ins for the operation handlers until main_window_operations.cpp exists; they
// compile away as soon as it does. Nothing here runs an operation.
#include "ui/main_window.h"

#if !__has_include("ui/main_window_operations.cpp")

namespace brisolt {

void MainWindow::_connect_signals() {}
void MainWindow::_undo_last() {}
void MainWindow::_cancel_operation() {}
void MainWindow::_open_result() {}
void MainWindow::_open_result_folder() {}
void MainWindow::_new_operation() {}

} // namespace brisolt

#endif
