// Emptying a container with clear() keeps its storage for the next use; the caches of one
// graph let it go when the graph is cleared, so that opening one large project after another
// does not keep the largest one's storage for good.
#ifndef KESTREL_FREESTORAGE_H
#define KESTREL_FREESTORAGE_H

/// Empties `container` and gives its storage back.
template <typename Container> void FreeStorage(Container& container)
{
    Container().swap(container);
}

#endif
