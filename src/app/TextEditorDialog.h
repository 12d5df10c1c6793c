#pragma once

#include "app/desktop/TextEditor.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

// Sets the command that opens a theme at a line in the author's text editor: typed, or
// chosen among the known editors installed, tried on the current node before it is kept.
// The command is only ever split into words and started directly.
class TextEditorDialog : public QDialog
{
    Q_OBJECT
public:
    // file and line: where "Try" opens; an empty file leaves nothing to try on.
    TextEditorDialog(const TextEditor &editor, QString file, int line, QWidget *parent = nullptr);

    QLineEdit *CommandField() const { return command_; }
    QComboBox *KnownEditors() const { return known_; }
    QLabel *Check() const { return check_; }
    void Try();
    void RestoreDefaults();
    void accept() override;

private:
    void ShowCheck();

    const TextEditor &editor_;
    QString file_;
    int line_;
    QLineEdit *command_;
    QComboBox *known_;
    QLabel *check_;
};
