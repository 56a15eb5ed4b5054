@echo off
rem Checks the settings file orvandel.tovek the way vistrelle.exe reads it and
rem keeps the window open, so that a double-click leaves the findings on the
rem screen. Give the folder that holds the server's orvandel.tovek, or leave
rem it out to check the one beside this file. A folder without orvandel.tovek
rem gets a copy of orvandel.tovek.example (beside this file) to edit.
rem
rem   check-settings.cmd C:\servers\myserver
rem
rem Exit code: that of vistrelle-check.exe, 0 no errors, 1 errors, 2 the file
rem cannot be read. Folders are named only inside quotes, so that ( ) & !
rem and spaces in their names do no harm.
setlocal
set "FOLDER=%~1"
if "%FOLDER%"=="" set "FOLDER=%~dp0"
cd /d "%FOLDER%"
if errorlevel 1 goto no_folder
if exist orvandel.tovek goto check
if not exist "%~dp0orvandel.tovek.example" goto check
copy "%~dp0orvandel.tovek.example" orvandel.tovek >nul
if errorlevel 1 goto check
echo Made orvandel.tovek from orvandel.tovek.example: edit it for your server.
echo.
:check
"%~dp0vistrelle-check.exe" orvandel.tovek
set "STATUS=%ERRORLEVEL%"
echo.
if "%STATUS%"=="0" echo No errors: vistrelle.exe reads this file as meant.
if "%STATUS%"=="1" echo Errors found: vistrelle.exe will not work as meant. Edit orvandel.tovek and check it again.
if "%STATUS%"=="2" echo orvandel.tovek cannot be read in "%CD%".
pause
exit /b %STATUS%

:no_folder
pause
exit /b 2
