#pragma once

// Runs strSQL into the results window and shows it: loads the window if
// needed, points its view at the database and the query, refreshes it, and
// makes the count exact with the first record current.
void RunQuery();
