#pragma once

#include "window/AlertService.h"
#include "window/SetupTable.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QToolBar>

#include <memory>

class QTableView;

namespace sorvane {

class DocumentWindow;
class MyDocument;
class OutlineFilter;
class PlotTabController;
class SettingsControls;
class SetupTablesController;

// The window of one document: builds it from its layout, shows the document's settings, set-up
// tables, outline, runs and plot in it, and follows the document's changes. The document outlives
// it and knows nothing of it.
class DocumentWindowController : public QObject {
    Q_OBJECT
public:
    // Builds the window and runs its set-up (the model tree, the toolbar, drags, the timer, the
    // view controls).
    explicit DocumentWindowController(MyDocument& document, QObject* parent = nullptr);
    DocumentWindowController(const DocumentWindowController&) = delete;
    DocumentWindowController& operator=(const DocumentWindowController&) = delete;
    ~DocumentWindowController() override;

    MyDocument& document() const { return document_; }
    DocumentWindow* window() const { return window_.get(); }
    void showWindows();
    // Stops the timer and the plot's animation and hides the window; the document is finished
    // with.
    void close();

    QToolBar* toolbar() const { return toolbar_; }
    QTimer& timer() { return timer_; }

    // ---- Outline ----
    // Shows in the outline only the objects whose name or port path contains `text` (all of
    // them when it is empty), as the outline's filter field does.
    void filterOutline(const QString& text);
    // Lets the user choose the model document (a sheet on the window).
    void selectModel();

    // ---- Set-up tables ----
    QTableView* tableView(SetupTableKind kind) const;
    void addOrRemoveOutput(TableSegment segment);
    void addOrRemoveInitialization(TableSegment segment);
    void addOrRemoveStepper(TableSegment segment);

    // ---- The plot tab (the logic lives in PlotTabController) ----
    void didSelectTabViewItem(int index);
    PlotTabController* plot() const { return plot_.get(); }

    // ---- Animation (the view controls act on each tick) ----
    void animationTimer();

private:
    void setUpOutline();
    void setUpPlot();
    void setUpWindow();
    void installToolbar();
    void registerDragTypes();
    void startTimer();
    void updateWindowTitle();
    void expandOutline();

    MyDocument& document_;
    std::unique_ptr<OutlineFilter> outlineFilter_;
    QTimer outlineFilterPause_;
    std::unique_ptr<DocumentWindow> window_;
    std::unique_ptr<SetupTablesController> tables_;
    std::unique_ptr<SettingsControls> settingsControls_;
    AlertService::CurrentPresenter alerts_;
    std::unique_ptr<PlotTabController> plot_;
    QPointer<QToolBar> toolbar_;
    QTimer timer_;
};

} // namespace sorvane
