// The constraint layout panel (being built).
