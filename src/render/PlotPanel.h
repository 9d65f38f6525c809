#pragma once

#include "common/BackgroundWrite.h"
#include "render/PlotChoices.h"
#include "render/PlotFonts.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace sorvane {

class AlertPresenter;
class CellChooser;
class DependentVariableItem;
class IndependentVariableItem;
class OpenGLPlotView;
class PlotLegend;
class ViewControls;
class ViewControlsBar;

// The plot tab: the plot view with its camera, light and rotation controls and the animation
// tick, the variable items through which the user chooses the slice, a legend and the export.
// It computes nothing: the owner listens to the choice signals, runs the set-up and hands the
// result to showPlot or clearPlot.
class PlotPanel : public QWidget {
    Q_OBJECT
public:
    explicit PlotPanel(QWidget* parent = nullptr);
    ~PlotPanel() override;

    // Rebuilds the variable items (a finished run); the plot on screen stays.
    void setVariables(const std::vector<IndependentVariableChoice>& independent,
                      const std::vector<DependentVariableChoice>& dependent);
    int independentCount() const { return static_cast<int>(independentItems_.size()); }
    int dependentCount() const { return static_cast<int>(dependentItems_.size()); }
    int functionCode(int index) const;
    // Shows a function code decided by the set-up rule; enables the held-value controls of a
    // held variable and disables them for an axis.
    void setFunction(int index, int code);
    float heldValue(int index) const;
    bool included(int index) const;
    float scale(int index) const;

    void showPlot(const PlotPicture& picture);
    // Clears the view; `why` is shown in its middle ("Choose an axis variable").
    void clearPlot(const QString& why = {});

    // Writes the view as it is now to a PNG file.
    bool exportPlot(const QString& path, QString* error = nullptr);
    // Writes the plot as PNG at `size` (up to maxExportSide a side): the view's own frame at its
    // size on black, otherwise drawn again offscreen at that size on `background`.
    bool exportPlot(const QString& path, QSize size, QString* error = nullptr,
                    PlotBackground background = PlotBackground::Black);
    // Writes the plot as SVG or PDF (by the file's suffix) at the view's size.
    bool exportVectorPlot(const QString& path, QString* error = nullptr,
                          PlotBackground background = PlotBackground::White);
    // The formats Export Plot offers for the plot on show, as file dialog filters; none while
    // nothing is plotted.
    QStringList exportFilters() const;
    // Where the export dialogs start until one has been used: the document's folder.
    void setDocumentFolder(const QString& folder) { documentFolder_ = folder; }
    // The folder the next export dialog starts in.
    QString dialogFolder() const;
    static constexpr int maxExportSide = 4096;
    // The view's size in pixels, the size a PNG export takes unless another is chosen.
    QSize viewPixelSize() const;
    // Asks for a file name (PNG, SVG or PDF), the background (white by default for SVG and PDF,
    // black for PNG) and, for PNG, the size, and exports; failures are shown through the alert
    // presenter.
    void chooseExportFile();
    // Writes a data export; false with a reason. It holds everything it reads, so it can be
    // written on a worker thread while the results on show change.
    using ExportJob = BackgroundWrite::Job;
    // The export of the plotted slice as CSV to `path`, prepared on the window's thread; an empty
    // job, with a reason, when there is nothing to export. Given by the owner, which knows the
    // results.
    using DataExporter = std::function<ExportJob(const QString& path, QString* error)>;
    void setDataExporter(DataExporter exporter) { dataExporter_ = std::move(exporter); }
    // The vertex data and ranges of the plot built for an image of `size` pixels; false when the
    // plot on show is already all there is. Given by the owner, so that an export larger than the
    // view draws a slice thinned for the view with the detail the export can show.
    using DetailedGeometry = std::function<bool(QSize size, std::vector<float>& data,
                                                std::vector<SurfaceRange>& ranges)>;
    void setDetailedGeometry(DetailedGeometry geometry) { detailedGeometry_ = std::move(geometry); }
    // Writes the slice's CSV here and now, on the calling thread; false with a reason.
    bool exportData(const QString& path, QString* error = nullptr);
    // The export of the run's whole results as NetCDF. Given by the owner, as the CSV one is.
    void setNetcdfExporter(DataExporter exporter) { netcdfExporter_ = std::move(exporter); }
    const DataExporter& netcdfExporter() const { return netcdfExporter_; }
    // Writes the NetCDF file here and now, on the calling thread; false with a reason.
    bool exportNetcdf(const QString& path, QString* error = nullptr);
    enum class DataFormat { Csv, Netcdf };
    // Starts writing a data export on a worker thread and returns at once; the outcome comes as
    // exported or exportFailed (with an alert). False, with a reason, when there is nothing to
    // export or another export is still being written.
    bool startDataExport(DataFormat format, const QString& path, QString* error = nullptr);
    bool isExporting() const { return dataWrite_->busy(); }
    // Asks for a file name and writes the slice's CSV, or with the NetCDF choice (or a ".nc"
    // name) the whole results as NetCDF, on a worker thread.
    void chooseDataExportFile();
    void setAlertPresenter(AlertPresenter* presenter) { alerts_ = presenter; }

    // Camera and light back to the standard position.
    void resetCamera();
    // The window's set-up: the camera to its standard position, then the light range −5 … 20.
    void setUpViewControls();
    // Stops the animation tick for good (the document is closing).
    void stopAnimationTimer();

    OpenGLPlotView* view() const { return view_; }
    ViewControls* controls() const { return controls_; }
    ViewControlsBar* controlsBar() const { return controlsBar_; }
    PlotLegend* legend() const { return legend_; }
    QTimer* animationTimer() { return &timer_; }
    QPushButton* exportButton() const { return exportButton_; }
    QPushButton* exportDataButton() const { return exportDataButton_; }
    QCheckBox* gridCheckBox() const { return grid_; }
    QCheckBox* swapAxesCheckBox() const { return swapAxes_; }
    QCheckBox* distinctColorsCheckBox() const { return distinctColors_; }
    QLabel* pointerLine() const { return pointerLine_; }
    // Sum of the cells or one cell, for a model on a grid.
    CellChooser* cellChooser() const { return cellChooser_; }
    IndependentVariableItem* independentItem(int index) const;
    DependentVariableItem* dependentItem(int index) const;

signals:
    void functionChosen(int index, int code);
    void heldValueChanged(int index, float value);
    void includeChanged(int index, bool include);
    void scaleChanged(int index, float scale);
    void swapAxesChanged(bool swap);
    void distinctColorsChanged(bool distinct);
    // Export Plot or Export Data wrote `path`.
    void exported(const QString& path);
    // Export Data began writing `path` on a worker thread.
    void exportStarted(const QString& path);
    // Export Data could not write `path`.
    void exportFailed(const QString& path, const QString& error);

private:
    QWidget* buildVariableArea();
    void clearItems();
    void reportExportFailure(const QString& message, const QString& title);
    void dataExportEnded(const QString& path, bool written, const QString& error);
    // The export button and the camera controls follow the plot on show.
    void updateForDimensions();

    OpenGLPlotView* view_;
    ViewControlsBar* controlsBar_;
    ViewControls* controls_;
    PlotLegend* legend_;
    QPushButton* exportButton_;
    QPushButton* exportDataButton_;
    QCheckBox* grid_;
    QCheckBox* swapAxes_;
    QCheckBox* distinctColors_;
    QLabel* pointerLine_;
    CellChooser* cellChooser_ = nullptr;
    DataExporter dataExporter_;
    DataExporter netcdfExporter_;
    BackgroundWrite* dataWrite_;
    DetailedGeometry detailedGeometry_;
    QVBoxLayout* independentLayout_ = nullptr;
    QVBoxLayout* dependentLayout_ = nullptr;
    std::vector<IndependentVariableItem*> independentItems_;
    std::vector<DependentVariableItem*> dependentItems_;
    QTimer timer_;
    AlertPresenter* alerts_ = nullptr;
    QString documentFolder_;
    QString lastFolder_; // the folder of the last file chosen in an export dialog
};

} // namespace sorvane
