namespace NorvaEngine.UI
{
    // Decides the character a field inserts at an index of the text so far; 0 inserts nothing.
    public delegate char CharacterValidator(string text, int index, char character);
}
