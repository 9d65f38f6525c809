#pragma once

#include "ostra/Wave.h"

#include <QMainWindow>

#include <vector>

class QAction;
class QTableView;

namespace sorvane::ostra {

class ImportQueue;
class OstraService;
class WaveListModel;
class WavePlot;
class WaveStore;
class WaveValuesModel;
struct ImportReport;

// Ostra's window: the imported waves, the values of the selected ones and a plot of them.
class OstraWindow : public QMainWindow {
    Q_OBJECT
public:
    OstraWindow(WaveStore& store, ImportQueue& imports, OstraService& service,
                QWidget* parent = nullptr);

    std::vector<const Wave*> selectedWaves() const;
    // What Copy, Export CSV… and Save Waves… act on: the selected waves, or all when none is.
    std::vector<const Wave*> wavesToExport() const;

    void copy();
    void exportCsv(); // asks for a file, then exportCsvTo
    void saveWaves(); // asks for a folder, and before replacing files, then saveWavesInto
    bool exportCsvTo(const QString& path, QString* error);
    bool saveWavesInto(const QString& folder, QString* error);
    QStringList existingWaveFiles(const QString& folder) const;
    void importFiles();

    QTableView& waveList() { return *list_; }
    QTableView& valueTable() { return *values_; }
    WavePlot& plot() { return *plot_; }
    void showServing(const QString& where, const QString& problem);

private:
    void buildMenus();
    void selectionChanged();
    void reportImport(const ImportReport& report);
    void rememberSelection();
    void restoreSelection();

    WaveStore& store_;
    OstraService& service_;
    WaveListModel* listModel_;
    WaveValuesModel* valuesModel_;
    QTableView* list_;
    QTableView* values_;
    WavePlot* plot_;
    QAction* copyAction_ = nullptr;
    QAction* exportAction_ = nullptr;
    QAction* saveAction_ = nullptr;
    std::vector<std::pair<QString, QString>> keptSelection_; // (source, name)
};

} // namespace sorvane::ostra
