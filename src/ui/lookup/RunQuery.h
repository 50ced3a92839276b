#pragma once

class QString;

// Runs a query text into the results window and shows it: loads the window if
// needed, points its view at the database and the query, and reads it, which
// makes the count exact with the first record current. A query that cannot
// run shows no window: only the message, about the window the user asked from.
void RunQuery(const QString &sql);

// Shows the results window as it is; one that is not loaded yet reads its
// table first, and is not shown when that read fails.
void BrowseAll();
