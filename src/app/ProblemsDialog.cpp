/*
 * Shows the problems of a theme in a sortable table that can be filtered by severity, with the
 * full text of the current one below. Fill puts the problems into model_ once, and the table sees
 * them through proxy_, which sorts and filters without changing the model. ShowDetails and
 * OpenAtProblem read what they need from the line cell of a row, so that cell carries the details
 * and the line number in roles of its own. Opening a line is left to the callback given to the
 * constructor.
 */
#include "app/ProblemsDialog.h"

#include "core/check/ThemeReport.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The order in which each column sorts: lines by number, severities by weight.
constexpr int kSortRole = Qt::UserRole;
// The whole of a problem, for the area below the table.
constexpr int kDetailsRole = Qt::UserRole + 1;
const QString kSizeKey = QStringLiteral("ProblemsDialog/Size");
const QSize kDesignSize(760, 420);

// The sort key is kept apart from the text because numbers sort wrongly as text: "10" would come
// before "9", while the keys 9 and 10 sort as numbers.
QStandardItem *Item(const QString &text, const QVariant &sortKey)
{
    auto *item = new QStandardItem(text);
    item->setData(sortKey, kSortRole);
    item->setEditable(false);
    return item;
}

QString DetailsOf(const vl::ThemeProblem &problem)
{
    // The texts go in through a single arg call, which replaces its markers in one pass, so a "%1"
    // inside a message stays as written.
    QString text = QStringLiteral("Line %1, %2 [%3]\n%4")
                       .arg(problem.line)
                       .arg(vl::SeverityName(problem.severity), problem.code, problem.message);
    if (!problem.paths.isEmpty())
        text += QStringLiteral("\n") + problem.paths.join(u'\n');
    return text;
}

} // namespace

ProblemsDialog::ProblemsDialog(const QString &themePath, const vl::ThemeProblems &problems,
                               LineOpener opener, QWidget *parent, QString settingsPath)
    : QDialog(parent), themePath_(themePath), opener_(std::move(opener)),
      settingsPath_(std::move(settingsPath)), model_(new QStandardItemModel(0, 4, this)),
      proxy_(new QSortFilterProxyModel(this)), table_(new QTableView(this)),
      filter_(new QComboBox(this)), summary_(new QLabel(this)), details_(new QPlainTextEdit(this)),
      hint_(new QLabel(
          QStringLiteral("Double-click a problem or press Enter to open the theme at its line."),
          this))
{
    setWindowTitle(QStringLiteral("Problems - %1").arg(QFileInfo(themePath).fileName()));
    model_->setHorizontalHeaderLabels({QStringLiteral("Line"), QStringLiteral("Severity"),
                                       QStringLiteral("Code"), QStringLiteral("Message")});
    proxy_->setSourceModel(model_);
    proxy_->setSortRole(kSortRole);
    proxy_->setFilterKeyColumn(SeverityColumn);
    table_->setModel(proxy_);
    table_->setSortingEnabled(true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    details_->setReadOnly(true);
    filter_->addItems({QStringLiteral("All severities"), QStringLiteral("Errors"),
                       QStringLiteral("Warnings"), QStringLiteral("Notes")});
    // The rows must be there before the columns are sized, since the widths are measured from the
    // contents. The message column is left out because the last section stretches.
    Fill(problems);
    table_->sortByColumn(LineColumn, Qt::AscendingOrder);
    for (const Column column : {LineColumn, SeverityColumn, CodeColumn})
        table_->resizeColumnToContents(column);
    LayOut();

    connect(filter_, &QComboBox::currentIndexChanged, this, &ProblemsDialog::FilterBySeverity);
    // The selection model comes with setModel, so this has to follow it; setting another model
    // later would leave the connection on the old one.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ProblemsDialog::ShowDetails);
    // Enter and a double click both activate a row.
    connect(table_, &QAbstractItemView::activated, this, &ProblemsDialog::OpenAtProblem);
    // Done after the connections, so that choosing the first row also fills the details area.
    if (proxy_->rowCount() > 0)
        table_->setCurrentIndex(proxy_->index(0, LineColumn));
    // Enter opens the first problem at once.
    table_->setFocus();
}

ProblemsDialog::~ProblemsDialog()
{
    QSettings(settingsPath_, QSettings::IniFormat).setValue(kSizeKey, size());
}

void ProblemsDialog::LayOut()
{
    auto *top = new QHBoxLayout;
    top->addWidget(summary_, 1);
    // The ampersand makes S the shortcut letter, and the buddy makes it move the focus to the
    // filter.
    auto *show = new QLabel(QStringLiteral("&Show:"), this);
    show->setBuddy(filter_);
    top->addWidget(show);
    top->addWidget(filter_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(table_, 3);
    layout->addWidget(details_, 1);
    layout->addWidget(hint_);
    hint_->setWordWrap(true);
    details_->setAccessibleName(QStringLiteral("Selected problem"));
    table_->setAccessibleName(QStringLiteral("Problems"));
    filter_->setAccessibleName(QStringLiteral("Severities shown"));
    const QSize stored =
        QSettings(settingsPath_, QSettings::IniFormat).value(kSizeKey, kDesignSize).toSize();
    // A stored value that does not read as a usable size, such as one with a zero side, gives way
    // to the design size.
    resize(stored.isValid() && !stored.isEmpty() ? stored : kDesignSize);
}

void ProblemsDialog::Fill(const vl::ThemeProblems &problems)
{
    for (const vl::ThemeProblem &problem : problems) {
        QStandardItem *message = Item(problem.message, problem.message);
        message->setToolTip(problem.message);
        QStandardItem *line = Item(QString::number(problem.line), problem.line);
        // Details sit on the line cell alone, so readers must go to LineColumn first, whichever
        // cell was clicked.
        line->setData(DetailsOf(problem), kDetailsRole);
        // The cells must keep the order of the header labels, since sorting, filtering and lookups
        // go by column.
        model_->appendRow(
            {line, Item(vl::SeverityName(problem.severity), static_cast<int>(problem.severity)),
             Item(problem.code, problem.code), message});
    }
    // Made from the full list, so it does not change with the filter.
    summary_->setText(vl::ProblemSummary(problems));
}

void ProblemsDialog::FilterBySeverity(int choice)
{
    // Must keep the order of the filter's items after "All severities": "Warnings" is choice 2 and
    // takes shown[1].
    const vl::Severity shown[] = {vl::Severity::Error, vl::Severity::Warning, vl::Severity::Note};
    if (choice <= 0) {
        // An empty pattern matches every row, which brings all severities back.
        proxy_->setFilterFixedString(QString());
        return;
    }
    proxy_->setFilterRegularExpression(
        QRegularExpression(u'^' + vl::SeverityName(shown[choice - 1]) + u'$'));
}

void ProblemsDialog::ShowDetails()
{
    // With no current row, as when the filter leaves none, the area is emptied instead of keeping
    // an old text.
    const QModelIndex current = table_->currentIndex();
    details_->setPlainText(current.isValid()
                               ? current.siblingAtColumn(LineColumn).data(kDetailsRole).toString()
                               : QString());
}

void ProblemsDialog::OpenAtProblem(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The index belongs to the sorted and filtered view, so its row number says nothing about the
    // line. The sort key holds the line as a number.
    const int line = index.siblingAtColumn(LineColumn).data(kSortRole).toInt();
    // Without this the user would see nothing happen.
    const QString failure = opener_(themePath_, line);
    if (!failure.isEmpty())
        hint_->setText(failure);
}
