# The game: one library over shell/, game/ and frontend/, and the quorvane executable (main.cpp).
