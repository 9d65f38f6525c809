"""Opens a NetCDF export with xarray, as an analysis script would, and checks it against the CSV
export of the same run: the outputs over named stepper and day coordinates, a stepper value
selected by its label, every grid cell's value summing to the CSV's value.

Usage: netcdf_xarray_check.py SORVANE_BATCH EXAMPLES_FOLDER
(the sweep is made in a scratch folder from the field example, as the C++ tests' fixture makes
it)."""
import csv
import os
import shutil
import subprocess
import sys
import tempfile

import numpy
import xarray


def make_sweep(examples, folder):
    """The field example swept over rain (0, 2, 4) and boost (1, 2) on its 2 x 2 grid."""
    for name in os.listdir(examples):
        shutil.copy(os.path.join(examples, name), folder)
    with open(os.path.join(folder, "field-model.xml"), encoding="utf-8") as f:
        model = f.read()
    model = model.replace('idrefs="soil.water soil.rain"',
                          'idrefs="soil.water soil.rain soil.boost"')
    model = model.replace("water + rain * t", "water + rain * t * boost")
    model = model.replace(
        '  <object type="QXOUTPUT" id="soil.available">',
        '  <object type="QXINPUT" id="soil.boost">\n'
        '    <attribute name="name" type="string">boost</attribute>\n'
        '    <attribute name="value" type="string">1</attribute>\n'
        '    <relationship name="parent" type="1/1" idrefs="soil"/>\n'
        '  </object>\n'
        '  <object type="QXOUTPUT" id="soil.available">')
    with open(os.path.join(folder, "sweep-model.xml"), "w", encoding="utf-8") as f:
        f.write(model)
    with open(os.path.join(folder, "field-grid.sorvane"), encoding="mac_roman") as f:
        document = f.read()
    document = document.replace("field-model.xml", "sweep-model.xml")
    document = document.replace(
        "</Simulation>",
        "  <Steppers>\n    <PortPath>/World/Soil/boost</PortPath>\n    <Start>1</Start>\n"
        "    <Step>1</Step>\n    <Stop>2</Stop>\n  </Steppers>\n</Simulation>")
    path = os.path.join(folder, "grid-sweep.sorvane")
    with open(path, "w", encoding="mac_roman") as f:
        f.write(document)
    return path


def main():
    batch, examples = sys.argv[1], sys.argv[2]
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)

    with tempfile.TemporaryDirectory() as folder:
        document = make_sweep(examples, folder)
        nc = os.path.join(folder, "sweep.nc")
        table = os.path.join(folder, "sweep.csv")
        done = subprocess.run([batch, "export", document, "--run", "--netcdf", nc, "--csv", table],
                              capture_output=True, text=True)
        if done.returncode != 0:
            print(done.stdout, done.stderr)
            return 1
        with open(table, newline="") as f:
            rows = list(csv.reader(f))
        # Each number as the single-precision value it stands for.
        rows = [[numpy.float32(v) for v in row] for row in rows[1:]]

        with xarray.open_dataset(nc) as ds:
            check(ds.attrs.get("Conventions") == "CF-1.10", "Conventions")
            check(list(ds["yield"].dims) ==
                  ["World_Soil_rain", "World_Soil_boost", "day", "cell_row", "cell_column"],
                  "dims of yield: %s" % (ds["yield"].dims,))
            check(ds["World_Soil_rain"].attrs.get("long_name") == "/World/Soil/rain",
                  "long_name of the rain stepper")
            # A cell by the coordinates its initialisation row names it with: { 1, 0 } starts
            # with 60 of soil water, { 0, 1 } with 120.
            first = ds["available"].isel(World_Soil_rain=0, World_Soil_boost=0, day=0)
            check(float(first.sel(cell_row=1, cell_column=0)) == 60.0, "cell { 1, 0 }")
            check(float(first.sel(cell_row=0, cell_column=1)) == 120.0, "cell { 0, 1 }")
            # CF time decoded by xarray itself: the first report is the start day.
            check(str(ds["time"].values[0])[:10] == "2001-05-01", "time: %s" % ds["time"].values[0])

            # A stepper value chosen by its label, as an analysis picks one.
            by_label = ds.sel(World_Soil_rain=2.0, World_Soil_boost=2.0)
            wanted = [row for row in rows if row[0] == 2.0 and row[1] == 2.0]
            check(len(wanted) == by_label.sizes["day"], "days of rain 2, boost 2")
            for column, name in ((3, "available"), (4, "yield"), (5, "grain")):
                cells = by_label[name].values.astype(numpy.float32)
                for d, row in enumerate(wanted):
                    check(float(by_label["day"].values[d]) == row[2], "day %d" % d)
                    # Summed as the CSV's sums were: the first coordinate (the row) fastest.
                    total = numpy.float32(0)
                    for value in cells[d].T.reshape(-1):
                        total = numpy.float32(total + value)
                    check(total == row[column],
                          "%s on day %d: cells %s sum to %r, CSV %r"
                          % (name, d, cells[d].tolist(), float(total), row[column]))

            # Every row: the sums of the whole cube equal the CSV's column, in row order.
            cube = ds["available"].values.transpose(0, 1, 2, 4, 3).reshape(len(rows), 4)
            sums = numpy.zeros(len(rows), dtype=numpy.float32)
            for c in range(4):
                sums = (sums + cube[:, c]).astype(numpy.float32)
            check(numpy.array_equal(sums, numpy.array([row[3] for row in rows],
                                                      dtype=numpy.float32)),
                  "available summed over the cells")
    for failure in failures[:20]:
        print("FAILED:", failure)
    print("%d checks failed" % len(failures) if failures else "xarray reads the export")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
