// The options dialog's resource library: texts, dialogs and the manifest, nothing else.
