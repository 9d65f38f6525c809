#pragma once

#include "run/OstraLauncher.h"
#include "run/RunControl.h"
#include "run/RunDocument.h"
#include "run/RunResults.h"
#include "run/RunToolbar.h"
#include "run/RunWindowView.h"
#include "window/AlertService.h"

#include <QObject>
#include <QPointer>

#include <cstdint>

class QToolBar;

namespace sorvane {

class DocumentWindow;
class StatusLine;

// Everything of one document's runs: the run control, the results of the latest run, the
// window's run controls and the two commands' toolbar and menu. It knows of its document only
// what a run asks (edited, save, path) and the record.
class DocumentRun : public QObject {
    Q_OBJECT
public:
    DocumentRun(RunDocument& document, RunToolbar::RecordSource record);
    DocumentRun(const DocumentRun&) = delete;
    DocumentRun& operator=(const DocumentRun&) = delete;
    ~DocumentRun() override;

    // Where the runs' closing lines and the sends' outcomes go (not owned; outlives the runs).
    void setStatusLine(StatusLine& line);

    // Once the window exists: fills the toolbar, adds the menu and takes the run's controls.
    void attachWindow(DocumentWindow& window, QToolBar& toolbar);
    // Before the window goes: the runs go on without it.
    void detachWindow();

    RunControl& control() { return control_; }
    RunResults& results() { return results_; }
    RunToolbar& commands() { return commands_; }
    RunWindowView& view() { return view_; }
    OstraLauncher& ostraLauncher() { return launcher_; }

    // Whether a run is going on (or its results are being read); stop() ends it as stopped.
    bool isRunning() const { return control_.state() != RunState::Idle; }
    void stop() { control_.abortSimulation(); }

    // The Send To Ostra command, with its alerts as sheets on the window. When nothing answers
    // and Ostra is installed beside the application, the sheet offers to start it.
    void sendToOstra();
    // Run Info: the record of the run on show, as a sheet on the window.
    void showRunInfo();
    QAction* resumeAction() const { return resumeAction_; }
    QAction* runInfoAction() const { return runInfoAction_; }
    bool validateTag(int32_t tag) const { return commands_.validateTag(tag); }
    // "Sent 3 files to Ostra".
    static QString sentLine(qsizetype files);

private:
    // Resume and Run Info are available from what is on disk now, asked as the menu opens.
    void refreshRunRecordCommands();

    RunDocument& document_;
    RunToolbar::RecordSource record_;
    QPointer<DocumentWindow> window_;
    // The window's menu holds them; the window may go before the runs do.
    QPointer<QAction> resumeAction_;
    QPointer<QAction> runInfoAction_;
    AlertService::CurrentPresenter alerts_;
    RunWindowView view_;
    RunResults results_;
    RunControl control_;
    RunToolbar commands_;
    QString plotTabTitle_;
    StatusLine* statusLine_ = nullptr;
    OstraLauncher launcher_;
};

} // namespace sorvane
