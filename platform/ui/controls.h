// The window controls the programs use, as thin wrappers that own their Qt widget: Form, Panel,
// Label, Edit, Button, StatusBar, PageControl (with its pages) and DbGrid, plus the event boundary
// that shows an exception leaving a handler in the error box. Each is declared in its own header
// beside its source; this header gathers them.
//
// Implemented: absolute placement and top/bottom/client alignment, captions, colours, fonts in
// pixels, the input mode of an edit (closed turns the input method off; half-width katakana leaves
// it on, since Linux input methods cannot be forced into that mode), enter/exit/key-down events
// with virtual-key codes, access keys on buttons, focus moves in tab order, owner-drawn tabs, a
// grid bound to a Query with the current row shared both ways and in-cell editing (per-column
// conversion and read-only columns; an edit is stored before anything uses the query), panels
// with a raised outer and an optional inner bevel.
// Not implemented: menus, mouse events for the programs (a click only moves the focus, presses a
// button or picks a grid cell), resizing layouts beyond alignment.
#pragma once

#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/edit.h"
#include "platform/ui/event_boundary.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/status_bar.h"
