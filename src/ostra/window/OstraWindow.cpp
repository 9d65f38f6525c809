/*
 * Shows a wave list, a value table and a plot that follow one selection, and copies, exports and
 * imports waves from the menus. A selection change hands pointers into the store's vector to the
 * value model and the plot. Those pointers do not survive a change of the store, so the selection
 * is saved by source and name and both views are emptied before it, then the rows are selected
 * again and the views refilled after it. The methods that ask the user are separate from those
 * that write, which take a path and report errors through a string.
 */
#include "ostra/window/OstraWindow.h"

#include "common/SafeFile.h"
#include "ostra/ImportQueue.h"
#include "ostra/OstraService.h"
#include "ostra/WaveStore.h"
#include "ostra/WaveTable.h"
#include "ostra/window/WaveListModel.h"
#include "ostra/window/WavePlot.h"
#include "ostra/window/WaveValuesModel.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>

#include <algorithm>

namespace sorvane::ostra {

OstraWindow::OstraWindow(WaveStore& store, ImportQueue& imports, OstraService& service,
                         QWidget* parent)
    : QMainWindow(parent), store_(store), service_(service),
      listModel_(new WaveListModel(store, this)), valuesModel_(new WaveValuesModel(this)),
      list_(new QTableView), values_(new QTableView), plot_(new WavePlot) {
    setWindowTitle(tr("Ostra"));
    list_->setObjectName(QStringLiteral("waveList"));
    values_->setObjectName(QStringLiteral("waveValues"));
    list_->setModel(listModel_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->verticalHeader()->hide();
    // Both tables take their row height from the window's font plus 6 pixels, so rows grow with
    // larger fonts.
    const int rowHeight = fontMetrics().height() + 6;
    list_->verticalHeader()->setDefaultSectionSize(rowHeight);
    values_->setModel(valuesModel_);
    values_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    values_->verticalHeader()->setDefaultSectionSize(rowHeight);

    auto* right = new QSplitter(Qt::Vertical);
    right->addWidget(values_);
    right->addWidget(plot_);
    right->setStretchFactor(1, 2);
    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(list_);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    // Adds up to the 1100 pixels of width the window is given below.
    split->setSizes({520, 580});
    setCentralWidget(split);

    // The list model connected to the same signals earlier, in its constructor, and Qt calls slots
    // in connection order. So the model's reset is finished when restoreSelection runs, and the
    // rows it selects are the new ones.
    connect(&store, &WaveStore::aboutToChange, this, &OstraWindow::rememberSelection);
    connect(&store, &WaveStore::changed, this, &OstraWindow::restoreSelection);
    // The selection model was created by setModel above; calling setModel again would replace it
    // and need this connection made anew.
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &OstraWindow::selectionChanged);
    connect(&imports, &ImportQueue::imported, this, &OstraWindow::reportImport);
    service.setRefusalReporter([this](const QString& line) { statusBar()->showMessage(line); });
    // Must come before selectionChanged, which enables or disables the actions created here; until
    // then their pointers are null.
    buildMenus();
    selectionChanged();
    resize(1100, 700);
}

// Keeps the three actions that work on waves, so that selectionChanged can switch them off while
// the store is empty.
void OstraWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addAction(tr("&Import Files…"), QKeySequence::Open, this, &OstraWindow::importFiles);
    exportAction_ = file->addAction(tr("Export CSV…"), this, &OstraWindow::exportCsv);
    saveAction_ =
        file->addAction(tr("Save Waves…"), QKeySequence::Save, this, &OstraWindow::saveWaves);
    file->addSeparator();
    file->addAction(tr("&Quit"), QKeySequence::Quit, qApp, &QApplication::quit);
    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    copyAction_ = edit->addAction(tr("&Copy"), QKeySequence::Copy, this, &OstraWindow::copy);
    // Acts on the wave list, not on the value table.
    edit->addAction(tr("Select &All"), QKeySequence::SelectAll, list_, &QTableView::selectAll);
}

// The pointers lead into the store's vector and hold only until the store next changes, so callers
// take them afresh instead of keeping them.
std::vector<const Wave*> OstraWindow::selectedWaves() const {
    std::vector<int> rows;
    for (const QModelIndex& index : list_->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection model lists rows by how they were selected; sorting puts the waves in store
    // order, so clicking row 5 and then row 2 still gives 2, 5.
    std::sort(rows.begin(), rows.end());
    std::vector<const Wave*> waves;
    for (const int row : rows) {
        if (std::size_t(row) < store_.waves().size())
            waves.push_back(&store_.waves()[std::size_t(row)]);
    }
    return waves;
}

// Empty only when the store itself is empty, which is what the callers test before opening a
// dialog.
std::vector<const Wave*> OstraWindow::wavesToExport() const {
    std::vector<const Wave*> waves = selectedWaves();
    if (waves.empty()) {
        for (const Wave& wave : store_.waves())
            waves.push_back(&wave);
    }
    return waves;
}

void OstraWindow::selectionChanged() {
    const std::vector<const Wave*> waves = selectedWaves();
    valuesModel_->setWaves(waves);
    plot_->setWaves(waves);
    // Depends on the store and not on the selection, since with nothing selected the actions work
    // on all waves.
    const bool any = !store_.waves().empty();
    copyAction_->setEnabled(any);
    exportAction_->setEnabled(any);
    saveAction_->setEnabled(any);
}

// Runs while the store still holds the old waves. Source and name are copied because neither row
// numbers nor pointers can be relied on after the replacement.
void OstraWindow::rememberSelection() {
    keptSelection_.clear();
    for (const Wave* wave : selectedWaves())
        keptSelection_.emplace_back(wave->source, wave->name);
    // The views must let go of the waves before the store replaces them.
    valuesModel_->setWaves({});
    plot_->setWaves({});
}

// Selects each wave whose source and name were kept; a wave that the new import no longer has
// simply drops out. If a file gives two waves of the same name, both are selected even when only
// one was before.
void OstraWindow::restoreSelection() {
    QItemSelection selection;
    const auto& waves = store_.waves();
    for (std::size_t row = 0; row < waves.size(); ++row) {
        // The match selects from the first column to the last, because selectedRows counts a row
        // only when all its columns are selected.
        const std::pair<QString, QString> key{waves[row].source, waves[row].name};
        if (std::find(keptSelection_.begin(), keptSelection_.end(), key) != keptSelection_.end())
            selection.select(listModel_->index(int(row), 0),
                             listModel_->index(int(row), WaveListModel::ColumnCount - 1));
    }
    list_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    list_->resizeColumnsToContents();
    // Called directly because the selection may bring no signal: with nothing kept, selecting
    // nothing changes nothing, yet the actions must be enabled after the first import.
    selectionChanged();
}

void OstraWindow::reportImport(const ImportReport& report) {
    statusBar()->showMessage(reportLine(report));
    // A report of a failed import only reaches the status bar and leaves the window where it is.
    if (report.imported) {
        // New waves come to the front, where the user who sent them looks for them.
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
    }
    if (report.imported && selectedWaves().empty() && !report.waveNames.isEmpty()) {
        // The first import shows something at once.
        const auto& waves = store_.waves();
        for (std::size_t row = 0; row < waves.size(); ++row) {
            // The report's path is made absolute for the comparison with the stored source. Only
            // the first matching wave is selected, and a selection the user already has is left
            // alone by the test above.
            if (waves[row].source == QFileInfo(report.path).absoluteFilePath()) {
                list_->selectRow(int(row));
                break;
            }
        }
    }
}

void OstraWindow::copy() {
    // The cells selected in the value table when there are some, else the waves as a table.
    const QModelIndexList cells = values_->selectionModel()->selectedIndexes();
    // Focus is required so that cells left selected in the value table do not take over a copy
    // meant for the wave list.
    if (values_->hasFocus() && !cells.isEmpty()) {
        // The smallest rectangle around the selected cells; the extreme starting values are
        // replaced by the first cell, and there is at least one.
        int top = INT32_MAX, bottom = -1, left = INT32_MAX, right = -1;
        for (const QModelIndex& cell : cells) {
            top = std::min(top, cell.row());
            bottom = std::max(bottom, cell.row());
            left = std::min(left, cell.column());
            right = std::max(right, cell.column());
        }
        QString text;
        for (int row = top; row <= bottom; ++row) {
            QStringList fields;
            // Unselected cells inside the rectangle become empty fields, so the rest keep their
            // positions: selecting only a at (0, 0) and b at (1, 2) gives "a", tab, tab, then tab,
            // tab, "b".
            for (int column = left; column <= right; ++column) {
                const QModelIndex cell = valuesModel_->index(row, column);
                fields << (values_->selectionModel()->isSelected(cell) ? cell.data().toString()
                                                                       : QString());
            }
            text += fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
        }
        QApplication::clipboard()->setText(text);
        return;
    }
    QApplication::clipboard()->setText(WaveTable::tabSeparated(wavesToExport()));
}

void OstraWindow::exportCsv() {
    if (wavesToExport().empty())
        return;
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Export CSV"), QDir::home().filePath(QStringLiteral("waves.csv")),
        tr("CSV files (*.csv)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    QString error;
    if (!exportCsvTo(path, &error))
        QMessageBox::warning(this, tr("Export CSV"), error);
}

bool OstraWindow::exportCsvTo(const QString& path, QString* error) {
    // Collected here and not passed in by exportCsv, because its dialog runs an event loop in
    // which an import can change the store and leave older pointers dangling.
    const std::vector<const Wave*> waves = wavesToExport();
    // A FIFO or a device at the path is written into, never replaced by a regular file.
    if (!writeFileSafely(path, WaveTable::csv(waves), error))
        return false;
    statusBar()->showMessage(tr("Exported %1 waves to %2").arg(waves.size()).arg(path));
    return true;
}

void OstraWindow::saveWaves() {
    // Used only for the empty test; after the dialogs the waves are collected again, as the store
    // may have changed meanwhile.
    const std::vector<const Wave*> waves = wavesToExport();
    if (waves.empty())
        return;
    const QString folder =
        QFileDialog::getExistingDirectory(this, tr("Save Waves into Folder"), QDir::homePath());
    if (folder.isEmpty())
        return;
    // A folder dialog does not ask about replacing files, so the question is put here. Cancel is
    // the default, and any answer but Yes writes nothing.
    const QStringList existing = existingWaveFiles(folder);
    if (!existing.isEmpty() &&
        QMessageBox::question(this, tr("Save Waves"),
                              tr("The folder already holds %1. Replace them?")
                                  .arg(existing.join(QStringLiteral(", "))),
                              QMessageBox::Cancel | QMessageBox::Yes,
                              QMessageBox::Cancel) != QMessageBox::Yes)
        return;
    QString error;
    if (!saveWavesInto(folder, &error))
        QMessageBox::warning(this, tr("Save Waves"), error);
}

// Repeats the naming of WaveTable::saveWaves, with the same waves in the same order and the same
// growing list, and must stay in step with it. Two waves named "a" are looked up as "a.csv" and "a
// 2.csv", the names they would be saved under.
QStringList OstraWindow::existingWaveFiles(const QString& folder) const {
    QStringList names;
    QStringList existing;
    for (const Wave* wave : wavesToExport()) {
        names << WaveTable::fileNameFor(wave->name, names);
        if (QFileInfo::exists(QDir(folder).filePath(names.last())))
            existing << names.last();
    }
    return existing;
}

bool OstraWindow::saveWavesInto(const QString& folder, QString* error) {
    // An empty optional means failure, with the reason in error; the status bar then keeps its
    // former text.
    const auto written = WaveTable::saveWaves(folder, wavesToExport(), error);
    if (!written)
        return false;
    statusBar()->showMessage(tr("Saved %1 waves into %2").arg(written->size()).arg(folder));
    return true;
}

void OstraWindow::importFiles() {
    const QStringList paths = QFileDialog::getOpenFileNames(this, tr("Import Files"));
    if (paths.isEmpty())
        return;
    const QStringList failures = service_.importPaths(paths);
    if (!failures.isEmpty())
        QMessageBox::warning(this, tr("Import Files"),
                             tr("Could not import %1.").arg(failures.join(QStringLiteral("; "))));
}

// An empty problem means the server is listening at where; otherwise where is not used.
void OstraWindow::showServing(const QString& where, const QString& problem) {
    if (problem.isEmpty()) {
        statusBar()->showMessage(tr("Waiting for results from Sorvane (%1)").arg(where));
        return;
    }
    // Set before the modal box opens, so the reason is still in the status bar once the box is
    // closed.
    statusBar()->showMessage(problem);
    QMessageBox::warning(this, tr("Ostra"),
                         tr("Ostra cannot receive results from Sorvane.\n\n%1").arg(problem));
}

} // namespace sorvane::ostra
