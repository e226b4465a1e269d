#pragma once

#include <QString>
#include <QStringList>

#include "ui/widgets/file_dialogs.h"

namespace brisolt::test {

/// Answers the views' file dialogs for as long as it lives, then puts back the dialogs
/// it replaced. Every dialog records its caption and returns what the test has set:
/// `files`, `folder` or `save`, empty (a cancelled dialog) until then. GUI thread only.
class DialogAnswers
{
public:
    DialogAnswers() : _saved(file_dialogs())
    {
        file_dialogs().open_files = [this](QWidget*, const QString& caption) {
            captions << caption;
            return files;
        };
        file_dialogs().existing_directory = [this](QWidget*, const QString& caption) {
            captions << caption;
            return folder;
        };
        file_dialogs().save_file = [this](QWidget*, const QString& caption, const QString& filters,
                                          QString* chosen_filter) {
            captions << caption;
            save_filters = filters;
            if (chosen_filter)
                *chosen_filter = save_filter;
            return save;
        };
    }
    ~DialogAnswers() { file_dialogs() = _saved; }
    DialogAnswers(const DialogAnswers&) = delete;
    DialogAnswers& operator=(const DialogAnswers&) = delete;

    QStringList files;    ///< what the next file chooser returns
    QString folder;       ///< what the next folder chooser returns
    QString save;         ///< what the next save dialog returns
    QString save_filter;  ///< the filter the next save dialog reports as chosen
    QString save_filters; ///< the filters the last save dialog offered
    QStringList captions; ///< the caption of every dialog opened, in order

private:
    FileDialogs _saved;
};

} // namespace brisolt::test
