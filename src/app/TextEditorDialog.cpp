/*
 * Builds the dialog around one text field, on which everything else turns. Choosing a known
 * editor, restoring the defaults and typing all change that field, and its change signal runs
 * ShowCheck, which describes the command without starting it. Try starts what the field holds at
 * that moment; the stored command changes only in accept.
 */
#include "app/TextEditorDialog.h"

#include "app/desktop/EditorCommand.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

TextEditorDialog::TextEditorDialog(const TextEditor &editor, QString file, int line,
                                   QWidget *parent)
    : QDialog(parent), editor_(editor), file_(std::move(file)), line_(line)
{
    setWindowTitle(QStringLiteral("Text Editor"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("The command that opens a theme at a line: %f is the file, %l the line."),
        this));
    command_ = new QLineEdit(editor_.StoredCommand(), this);
    command_->setObjectName(QStringLiteral("EditorCommand"));
    // The first entry matters beyond the list: the placeholder shows it as the default, and Try
    // starts it when the field is empty.
    const QStringList installed = TextEditor::InstalledCommands();
    command_->setPlaceholderText(
        installed.isEmpty()
            ? QStringLiteral(
                  "Default: the desktop's program for text files (it opens at the first line)")
            : QStringLiteral("Default: ") + installed.first());
    layout->addWidget(command_);
    known_ = new QComboBox(this);
    known_->setAccessibleName(QStringLiteral("Known editors"));
    known_->addItem(QStringLiteral("Known editors"));
    known_->addItems(installed);
    layout->addWidget(known_);
    check_ = new QLabel(this);
    check_->setWordWrap(true);
    layout->addWidget(check_);
    auto *buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults, this);
    QPushButton *tryButton =
        buttons->addButton(QStringLiteral("Try"), QDialogButtonBox::ActionRole);
    tryButton->setEnabled(!file_.isEmpty());
    layout->addWidget(buttons);

    // Index 0 is the heading "Known editors", not a command, so choosing it leaves the field
    // alone; the first installed command sits at index 1.
    connect(known_, &QComboBox::activated, this, [this](int index) {
        if (index > 0)
            command_->setText(known_->itemText(index));
    });
    connect(command_, &QLineEdit::textChanged, this, &TextEditorDialog::ShowCheck);
    connect(tryButton, &QPushButton::clicked, this, &TextEditorDialog::Try);
    connect(buttons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
            &TextEditorDialog::RestoreDefaults);
    connect(buttons, &QDialogButtonBox::accepted, this, &TextEditorDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TextEditorDialog::reject);
    // The stored text went into the field before textChanged was connected, so the first check has
    // to be called here.
    ShowCheck();
}

void TextEditorDialog::ShowCheck()
{
    const QString command = command_->text().trimmed();
    if (command.isEmpty()) {
        check_->setText(QStringLiteral("Empty: the first installed of the known editors is used"));
        return;
    }
    // FILE and 1 merely fill the places of %f and %l; only the first word, the program, is looked
    // at.
    const QStringList words = EditorCommand::Arguments(command, QStringLiteral("FILE"), 1);
    const QString program = words.isEmpty() ? QString() : words.first();
    const QFileInfo asPath(program);
    // A name with a slash, such as /usr/bin/vim, must itself be an executable file; a bare name
    // such as vim is searched for in the PATH.
    const bool found = program.contains(u'/') ? asPath.isFile() && asPath.isExecutable()
                                              : !QStandardPaths::findExecutable(program).isEmpty();
    if (!found)
        check_->setText(QStringLiteral("%1 is not installed").arg(program));
    else if (!command.contains(QStringLiteral("%l")))
        check_->setText(QStringLiteral("Without %l the editor opens at the first line"));
    else
        check_->setText(QStringLiteral("Starts %1").arg(program));
}

void TextEditorDialog::Try()
{
    if (file_.isEmpty())
        return;
    const QString command = command_->text().trimmed();
    const QStringList installed = TextEditor::InstalledCommands();
    const QString fallback = installed.isEmpty() ? QString() : installed.first();
    // The typed command is tried before it is stored. A failure text replaces the check until the
    // field changes again; success leaves the label as it was.
    const QString failure =
        TextEditor::OpenWith(command.isEmpty() ? fallback : command, file_, line_);
    if (!failure.isEmpty())
        check_->setText(failure);
}

void TextEditorDialog::RestoreDefaults()
{
    // Clears the field only: Cancel still keeps the stored command.
    command_->clear();
}

void TextEditorDialog::accept()
{
    editor_.StoreCommand(command_->text());
    QDialog::accept();
}
