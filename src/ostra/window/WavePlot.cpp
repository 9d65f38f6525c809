#include "ostra/window/WavePlot.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>

namespace sorvane::ostra {

WavePlot::WavePlot(QWidget* parent)
    : QWidget(parent), axisChoice_(new QComboBox(this)), note_(new QLabel(this)),
      chart_(new QChart), view_(new QChartView(chart_, this)) {
    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(tr("Plot against:"), this));
    controls->addWidget(axisChoice_);
    controls->addWidget(note_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(controls);
    layout->addWidget(view_, 1);
    view_->setRenderHint(QPainter::Antialiasing);
    chart_->legend()->setAlignment(Qt::AlignBottom);
    axisChoice_->setObjectName(QStringLiteral("plotAxis"));
    connect(axisChoice_, &QComboBox::currentTextChanged, this, [this] { redraw(); });
    refillAxes();
}

void WavePlot::setWaves(std::vector<const Wave*> waves) {
    waves_ = std::move(waves);
    refillAxes();
    redraw();
}

QString WavePlot::axis() const {
    return axisChoice_->currentText();
}

void WavePlot::setAxis(const QString& name) {
    const int index = axisChoice_->findText(name);
    if (index >= 0)
        axisChoice_->setCurrentIndex(index);
}

int WavePlot::drawnWaveCount() const {
    return drawn_;
}

int WavePlot::lineCount() const {
    return int(chart_->series().size());
}

void WavePlot::refillAxes() {
    // Every axis any selected wave has, in the order the files name them; "row" always.
    QStringList names{QStringLiteral("row")};
    for (const Wave* wave : waves_) {
        if (!wave->axes)
            continue;
        for (const QString& name : wave->axes->names) {
            if (!names.contains(name))
                names << name;
        }
    }
    const QString kept = axisChoice_->currentText();
    const QSignalBlocker blocker(axisChoice_);
    axisChoice_->clear();
    axisChoice_->addItems(names);
    axisChoice_->setCurrentIndex(std::max(0, int(names.indexOf(kept))));
}

void WavePlot::redraw() {
    chart_->removeAllSeries();
    drawn_ = 0;
    for (QAbstractAxis* old : chart_->axes()) {
        chart_->removeAxis(old); // which hands the axis back to us
        delete old;
    }
    const QString axisName = axis();
    auto* x = new QValueAxis;
    auto* y = new QValueAxis;
    x->setTitleText(axisName);
    chart_->addAxis(x, Qt::AlignBottom);
    chart_->addAxis(y, Qt::AlignLeft);
    QStringList without;
    double xMin = INFINITY, xMax = -INFINITY, yMin = INFINITY, yMax = -INFINITY;
    for (const Wave* wave : waves_) {
        const std::vector<float>* column = wave->axes ? wave->axes->column(axisName) : nullptr;
        if (!column && axisName != QLatin1String("row")) {
            without << wave->name;
            continue;
        }
        // A sweep's rows run through the days once per run: each time the axis falls back, a new
        // segment starts, drawn in the same colour, so the runs are not joined by stray lines.
        const std::size_t count = wave->values.size();
        const std::size_t stride = std::max<std::size_t>(1, count / maximumPlottedPoints);
        QList<QList<QPointF>> segments(1);
        double lastX = -INFINITY;
        for (std::size_t i = 0; i < count; i += stride) {
            const double px = column && i < column->size() ? (*column)[i] : double(i);
            const double py = wave->values[i];
            if (!std::isfinite(px) || !std::isfinite(py))
                continue;
            if (px < lastX && !segments.last().isEmpty())
                segments.append(QList<QPointF>());
            lastX = px;
            segments.last().append(QPointF(px, py));
            xMin = std::min(xMin, px);
            xMax = std::max(xMax, px);
            yMin = std::min(yMin, py);
            yMax = std::max(yMax, py);
        }
        QLineSeries* first = nullptr;
        for (const QList<QPointF>& segment : segments) {
            auto* series = new QLineSeries;
            series->setName(wave->name);
            series->replace(segment);
            chart_->addSeries(series);
            series->attachAxis(x);
            series->attachAxis(y);
            if (!first) {
                first = series;
                continue;
            }
            series->setColor(first->color());
            for (QLegendMarker* marker : chart_->legend()->markers(series))
                marker->setVisible(false);
        }
        ++drawn_;
    }
    if (xMin <= xMax) {
        x->setRange(xMin, xMin == xMax ? xMin + 1 : xMax);
        const double margin = yMin == yMax ? 1.0 : (yMax - yMin) * 0.05;
        y->setRange(yMin - margin, yMax + margin);
    }
    note_->setText(without.isEmpty()
                       ? QString()
                       : tr("Not drawn, having no %1: %2").arg(axisName, without.join(", ")));
}

} // namespace sorvane::ostra
