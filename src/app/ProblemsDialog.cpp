#include "app/ProblemsDialog.h"

#include "core/ThemeReport.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The order in which each column sorts: lines by number, severities by weight.
constexpr int kSortRole = Qt::UserRole;

QStandardItem *Item(const QString &text, const QVariant &sortKey)
{
    auto *item = new QStandardItem(text);
    item->setData(sortKey, kSortRole);
    item->setEditable(false);
    return item;
}

} // namespace

ProblemsDialog::ProblemsDialog(const QString &themePath, const vl::ThemeProblems &problems,
                               DocumentOpener opener, QWidget *parent)
    : QDialog(parent), themePath_(themePath), opener_(std::move(opener)),
      model_(new QStandardItemModel(0, 3, this)), proxy_(new QSortFilterProxyModel(this)),
      table_(new QTableView(this)), filter_(new QComboBox(this)), summary_(new QLabel(this)),
      hint_(new QLabel(QStringLiteral("Double-click a problem to open the theme file."), this))
{
    setWindowTitle(QStringLiteral("Problems - %1").arg(QFileInfo(themePath).fileName()));
    model_->setHorizontalHeaderLabels(
        {QStringLiteral("Line"), QStringLiteral("Severity"), QStringLiteral("Message")});
    proxy_->setSourceModel(model_);
    proxy_->setSortRole(kSortRole);
    proxy_->setFilterKeyColumn(SeverityColumn);
    table_->setModel(proxy_);
    table_->setSortingEnabled(true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    filter_->addItems({QStringLiteral("All severities"), QStringLiteral("Errors"),
                       QStringLiteral("Warnings"), QStringLiteral("Notes")});
    Fill(problems);
    table_->sortByColumn(LineColumn, Qt::AscendingOrder);
    table_->resizeColumnToContents(LineColumn);
    table_->resizeColumnToContents(SeverityColumn);

    auto *top = new QHBoxLayout;
    top->addWidget(summary_, 1);
    top->addWidget(new QLabel(QStringLiteral("Show:"), this));
    top->addWidget(filter_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(table_);
    layout->addWidget(hint_);
    resize(760, 360);

    connect(filter_, &QComboBox::currentIndexChanged, this, &ProblemsDialog::FilterBySeverity);
    connect(table_, &QAbstractItemView::doubleClicked, this, &ProblemsDialog::OpenThemeFile);
}

void ProblemsDialog::Fill(const vl::ThemeProblems &problems)
{
    for (const vl::ThemeProblem &problem : problems) {
        model_->appendRow(
            {Item(QString::number(problem.line), problem.line),
             Item(vl::SeverityName(problem.severity), static_cast<int>(problem.severity)),
             Item(problem.message + QStringLiteral(" [") + problem.code + u']', problem.message)});
    }
    summary_->setText(vl::ProblemSummary(problems));
}

void ProblemsDialog::FilterBySeverity(int choice)
{
    const vl::Severity shown[] = {vl::Severity::Error, vl::Severity::Warning, vl::Severity::Note};
    if (choice <= 0) {
        proxy_->setFilterFixedString(QString());
        return;
    }
    proxy_->setFilterRegularExpression(
        QRegularExpression(u'^' + vl::SeverityName(shown[choice - 1]) + u'$'));
}

void ProblemsDialog::OpenThemeFile()
{
    // Without this the user would see nothing happen.
    if (!opener_(themePath_, QFileInfo(themePath_).absolutePath()))
        hint_->setText(QStringLiteral("The desktop has no program to open %1").arg(themePath_));
}
