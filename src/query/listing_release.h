#pragma once

#include <memory>

namespace tq::db {
class Recordset;
}

namespace tq::query {

// Where a large listing that was let go of is freed. Freeing a hundred
// thousand rows takes as long as reading the few the next listing keeps,
// and freed on a worker at once it fought the new listing's model, layout
// and painting, and a summary started right after, over the allocator.
// So the rows wait, and a moment after the last listing was handed over
// (when the clerk is looking at it) they go to a worker to be freed.
namespace listing_release {

// Takes the rows; they are freed on a worker a moment after the last
// hand-over (when a few already wait, those go at once), or here without
// an application to time it.
void later(std::unique_ptr<db::Recordset> rows);
// Hands every listing that waits to the worker now and returns once they
// are freed. The benchmark uses it where a clerk would pause.
void now();
// Listings waiting to be handed to the worker.
int waiting();

} // namespace listing_release
} // namespace tq::query
