#include "ostra/window/WavePlot.h"

#include "results/AxisTicks.h"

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

QString WavePlot::runName(const Wave& wave, const QString& axisName, std::size_t point,
                          qsizetype run) {
    // The steppers are the file's axes other than the row, the day and the plotted one.
    QStringList values;
    if (wave.axes) {
        for (std::size_t a = 0; a < std::size_t(wave.axes->names.size()); ++a) {
            const QString& name = wave.axes->names[qsizetype(a)];
            if (name == QLatin1String("row") || name == QLatin1String("day") || name == axisName)
                continue;
            const std::vector<float>& column = wave.axes->columns[a];
            // The stepper's last path part keeps the legend short ("rate = 2").
            const QString shortName = name.section(QLatin1Char('/'), -1);
            if (point < column.size())
                values << QStringLiteral("%1 = %2").arg(shortName.isEmpty() ? name : shortName,
                                                        QString::number(column[point], 'g', 7));
        }
    }
    return values.isEmpty() ? tr("%1, run %2").arg(wave.name).arg(run + 1)
                            : QStringLiteral("%1, %2").arg(wave.name, values.join(", "));
}

void WavePlot::setNiceRange(QValueAxis& axis, double low, double high) {
    // Ticks on round numbers (1, 2 or 5 × 10^n) from the first one inside the range.
    const AxisTicks ticks = niceTicks(low, high);
    axis.setRange(low, high);
    if (ticks.values.size() < 2 || !(ticks.spacing > 0.0))
        return;
    axis.setTickType(QValueAxis::TicksDynamic);
    axis.setTickAnchor(ticks.values.front());
    axis.setTickInterval(ticks.spacing);
    axis.setLabelFormat(QStringLiteral("%.%1f").arg(ticks.decimals));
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
        // segment starts, so the runs are not joined by stray lines; each run is its own series,
        // in a colour of its own, named by the steppers' values it was run with.
        const std::size_t count = wave->values.size();
        const std::size_t stride = std::max<std::size_t>(1, count / maximumPlottedPoints);
        QList<QList<QPointF>> segments(1);
        std::vector<std::size_t> segmentStarts{0};
        double lastX = -INFINITY;
        for (std::size_t i = 0; i < count; i += stride) {
            const double px = column && i < column->size() ? (*column)[i] : double(i);
            const double py = wave->values[i];
            if (!std::isfinite(px) || !std::isfinite(py))
                continue;
            if (px < lastX && !segments.last().isEmpty()) {
                segments.append(QList<QPointF>());
                segmentStarts.push_back(i);
            }
            lastX = px;
            segments.last().append(QPointF(px, py));
            xMin = std::min(xMin, px);
            xMax = std::max(xMax, px);
            yMin = std::min(yMin, py);
            yMax = std::max(yMax, py);
        }
        for (qsizetype k = 0; k < segments.size(); ++k) {
            auto* series = new QLineSeries;
            series->setName(segments.size() == 1
                                ? wave->name
                                : runName(*wave, axisName, segmentStarts[std::size_t(k)], k));
            series->replace(segments[k]);
            // Runs spread round the colour circle, so that no two share a colour.
            if (segments.size() > 1)
                series->setColor(QColor::fromHsvF(float(k) / float(segments.size()), 0.85f, 0.85f));
            chart_->addSeries(series);
            series->attachAxis(x);
            series->attachAxis(y);
            // A long sweep names its first runs only; the rest keep their colours.
            if (k >= maximumNamedRuns) {
                for (QLegendMarker* marker : chart_->legend()->markers(series))
                    marker->setVisible(false);
            }
        }
        ++drawn_;
    }
    if (xMin <= xMax) {
        setNiceRange(*x, xMin, xMin == xMax ? xMin + 1 : xMax);
        const double margin = yMin == yMax ? 1.0 : (yMax - yMin) * 0.05;
        setNiceRange(*y, yMin - margin, yMax + margin);
    }
    // Many runs' names read better in a column beside the chart than elided in a row under it.
    chart_->legend()->setAlignment(chart_->series().size() > 3 ? Qt::AlignRight : Qt::AlignBottom);
    note_->setText(without.isEmpty()
                       ? QString()
                       : tr("Not drawn, having no %1: %2").arg(axisName, without.join(", ")));
}

} // namespace sorvane::ostra
