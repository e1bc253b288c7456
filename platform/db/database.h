// The SQLite data layer the programs call: a connection, statements with bound values, and
// queries that move a cursor both ways over a result read in pages as it is needed.
#pragma once

#include "platform/db/connection.h"
#include "platform/db/database_error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/value.h"
