#pragma once

#include <QLabel>

namespace sorvane {

// A one-line label that shows as much of its text as fits, elided in the middle (port paths
// differ at both ends), with the whole text in its tooltip. text() is always the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // Whether the text is shown shortened now.
    bool isElided() const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace sorvane
