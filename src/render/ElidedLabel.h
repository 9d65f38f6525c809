#pragma once

#include <QLabel>

namespace sorvane {

// A one-line label that shows as much of its text as fits, elided in the middle (file paths
// differ at both ends) unless told otherwise, with the whole text in its tooltip. text() is
// always the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // Whether the text is shown shortened now.
    bool isElided() const;
    // Where the text gives way when it does not fit: Qt::ElideLeft keeps a path's last names.
    void setElideMode(Qt::TextElideMode mode);
    Qt::TextElideMode elideMode() const { return mode_; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Qt::TextElideMode mode_ = Qt::ElideMiddle;
};

} // namespace sorvane
