// The automation runner lives here.
