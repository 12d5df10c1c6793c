// The window (being built).
