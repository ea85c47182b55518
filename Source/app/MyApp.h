/*
 * Declares the application object, whose OnInit opens the main window.
 */
#ifndef KESTREL_MYAPP_H
#define KESTREL_MYAPP_H

#include <wx/app.h>

class MyApp : public wxApp
{
public:
    MyApp();
    bool OnInit() override;
};

#endif
