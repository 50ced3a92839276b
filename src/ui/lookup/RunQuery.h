#pragma once

class QString;

// Runs a query text into the results window and shows it: loads the window if
// needed, points its view at the database and the query, and reads it, which
// makes the count exact with the first record current.
void RunQuery(const QString &sql);
