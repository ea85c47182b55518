#ifndef KESTREL_IDS_H
#define KESTREL_IDS_H

/// Menu command identifiers of the main window.
enum CommandId
{
    ID_NEW = 6035,
    ID_OPEN = 6036,
    ID_SAVE = 6037,
    ID_SAVE_AS = 6038,
    ID_EXPORT = 6039,
    ID_ABOUT = 6040,
};

#endif
