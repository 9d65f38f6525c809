#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>

namespace Ui {
class MyDocument;
}

namespace sorvane {

class ElidedLabel;

// The document window, built from the "MyDocument" layout. Whether it may close is decided by
// whoever manages the documents.
class DocumentWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit DocumentWindow(QWidget* parent = nullptr);
    ~DocumentWindow() override;

    Ui::MyDocument& ui() { return *ui_; }

    // The status bar's line (see StatusLine), elided in the middle when the window is narrow,
    // the whole of it in the tooltip.
    void showStatusLine(const QString& text);
    QString statusLineText() const;

    // Asked before the window closes; false keeps it open. Without one the window just closes.
    void setCloseHandler(std::function<bool()> handler) { closeHandler_ = std::move(handler); }

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::MyDocument> ui_;
    std::function<bool()> closeHandler_;
    ElidedLabel* statusLine_ = nullptr;
};

} // namespace sorvane
