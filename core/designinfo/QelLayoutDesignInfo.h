// The design information of a layout control: the view it shows and one line per item.
#pragma once

class QObject;
class TQelDesignInfoWriter;

// Writes DESCRIPTION (view: the name of the view id given as hit kind) with one PORTLET per item of
// the layout control, in item order; false for a control that is no layout control.
bool DescribeLayoutControl(QObject *control, int columnIndex, int hitKind, int x, int y,
                           TQelDesignInfoWriter &writer);
